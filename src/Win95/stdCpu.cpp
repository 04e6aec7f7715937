// Processor identification through the cpuid instruction. On x86-64 the
// instruction always exists; other machines report "none".
#include "Win95/stdCpu.h"

#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// Returns the vendor's position in the list (0 to 2); any other string gives STDCPU_VENDOR_OTHER.
int32_t stdCpu_VendorFromString(const char* vendor)
{
    static const char* const kVendors[] = {"GenuineIntel", "AuthenticAMD", "CyrixInstead"};
    for (int i = 0; i < 3; i++)
        if (strcmp(vendor, kVendors[i]) == 0)
            return i;
    return STDCPU_VENDOR_OTHER;
}

} // namespace

void stdCpu_Classify(stdCpuInfo* info, int hasCpuid, const char* vendor, uint32_t leaf1Eax, uint32_t leaf1Edx)
{
    memset(info, 0, sizeof *info);
    if (!hasCpuid) {
        info->cpuClass = STDCPU_CLASS_NOCPUID;
        info->vendor = STDCPU_VENDOR_OTHER;
        return;
    }
    strncpy(info->vendorString, vendor, sizeof info->vendorString - 1);
    // The family is bits 8 to 11 of leaf-1 EAX, and the extended family is not read; EAX 0x543
    // gives family 5.
    uint32_t family = (leaf1Eax >> 8) & 0xF;
    info->cpuClass = family == 5 ? STDCPU_CLASS_FAMILY5 : family == 6 ? STDCPU_CLASS_FAMILY6 : STDCPU_CLASS_OTHER;
    info->vendor = stdCpu_VendorFromString(info->vendorString);
    // Bit 23 of leaf-1 EDX is the MMX feature flag.
    if (leaf1Edx & (1u << 23))
        info->features |= STDCPU_FEATURE_MMX;
}

int stdCpu_Identify(stdCpuInfo* info)
{
#if defined(__x86_64__) || defined(__i386__)
    // The flags-register bit 21 test of older processors always passes here.
    unsigned a = 0, b = 0, c = 0, d = 0;
    char vendor[13] = {};
    __cpuid(0, a, b, c, d);
    // The vendor string is laid out in EBX, EDX, ECX order; the 13th byte stays 0 as the
    // terminator.
    memcpy(vendor + 0, &b, 4);
    memcpy(vendor + 4, &d, 4);
    memcpy(vendor + 8, &c, 4);
    unsigned eax1 = 0, edx1 = 0;
    // Leaf 1 is read only when leaf 0 reports it exists; otherwise EAX stays 0, giving family 0
    // and STDCPU_CLASS_OTHER.
    if (a >= 1)
        __cpuid(1, eax1, b, c, edx1);
    stdCpu_Classify(info, 1, vendor, eax1, edx1);
    return 1;
#else
    stdCpu_Classify(info, 0, "", 0, 0);
    return 0;
#endif
}
