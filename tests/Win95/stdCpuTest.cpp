// Processor classification from the identification answers.
#include "Win95/stdCpu.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Cpu, Classify)
{
    // Each case gives the inputs of stdCpu_Classify (CPUID support, vendor string, the EAX
    // signature and the EDX feature bits) and the class, vendor and feature mask it must produce.
    struct Case {
        int hasCpuid;
        const char* vendor;
        uint32_t eax, edx;
        int cpuClass, vendorId;
        uint32_t features;
    };
    // The family sits in EAX bits 8 to 11: 0x0543 and 0x0500 give 5, 0x0663 gives 6, 0x0440 gives
    // 4 and 0x0F00 gives 15, the last two landing in the OTHER class; EDX bit 23 is the MMX flag.
    const Case cases[] = {
        {1, "GenuineIntel", 0x0543, 1u << 23, STDCPU_CLASS_FAMILY5, STDCPU_VENDOR_INTEL, STDCPU_FEATURE_MMX},
        {1, "AuthenticAMD", 0x0663, 0, STDCPU_CLASS_FAMILY6, STDCPU_VENDOR_AMD, 0},
        {1, "CyrixInstead", 0x0440, 0, STDCPU_CLASS_OTHER, STDCPU_VENDOR_CYRIX, 0},
        {1, "GenuineIntex", 0x0F00, 1u << 23, STDCPU_CLASS_OTHER, STDCPU_VENDOR_OTHER, STDCPU_FEATURE_MMX},
        {1, "GenuineInte", 0x0500, 0, STDCPU_CLASS_FAMILY5, STDCPU_VENDOR_OTHER, 0}, // compared in full
        {0, "", 0, 0, STDCPU_CLASS_NOCPUID, STDCPU_VENDOR_OTHER, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor);
        stdCpuInfo info;
        // The 0x55 fill makes any field that Classify leaves unwritten fail the checks below,
        // including byte 63 of the vendor string.
        memset(&info, 0x55, sizeof info);
        stdCpu_Classify(&info, c.hasCpuid, c.vendor, c.eax, c.edx);
        EXPECT_EQ(info.cpuClass, c.cpuClass);
        EXPECT_EQ(info.vendor, c.vendorId);
        EXPECT_EQ(info.features, c.features);
        EXPECT_STREQ(info.vendorString, c.vendor);
        EXPECT_EQ(info.vendorString[63], 0);
    }
}

TEST(Cpu, IdentifiesThisProcessor)
{
    stdCpuInfo info;
    ASSERT_EQ(stdCpu_Identify(&info), 1);
    EXPECT_EQ(strlen(info.vendorString), 12u);
    EXPECT_NE(info.cpuClass, STDCPU_CLASS_NOCPUID);
    EXPECT_NE(info.features & STDCPU_FEATURE_MMX, 0u); // every x86-64 processor has it
}

} // namespace
