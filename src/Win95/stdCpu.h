// Processor identification: family class, vendor and the MMX feature bit.
#pragma once
#include <cstdint>

enum stdCpuClass : int32_t {
    STDCPU_CLASS_OTHER = 0,  // a family other than 5 or 6
    STDCPU_CLASS_NOCPUID = 1, // no identification instruction
    STDCPU_CLASS_FAMILY5 = 2,
    STDCPU_CLASS_FAMILY6 = 3,
};

enum stdCpuVendor : int32_t {
    STDCPU_VENDOR_INTEL = 0, // "GenuineIntel"
    STDCPU_VENDOR_AMD = 1,   // "AuthenticAMD"
    STDCPU_VENDOR_CYRIX = 2, // "CyrixInstead"
    STDCPU_VENDOR_OTHER = 3,
};

enum : uint32_t {
    STDCPU_FEATURE_MMX = 0x1,
};

struct stdCpuInfo {
    int32_t cpuClass;
    int32_t vendor;
    uint32_t features;
    char vendorString[64];
};

// Fills the record; 1 when the processor has the identification instruction.
int stdCpu_Identify(stdCpuInfo* info);

// The classification alone, from the raw answers (vendor string of 12
// characters, leaf-1 first and fourth registers); used by stdCpu_Identify.
void stdCpu_Classify(stdCpuInfo* info, int hasCpuid, const char* vendor, uint32_t leaf1Eax, uint32_t leaf1Edx);
