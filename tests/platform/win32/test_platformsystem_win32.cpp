// Machine facts as the system's own records hold them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include <framework/platform/platform.h>

namespace {

// The first processor's name in the registry, read with the older calls and converted here.
std::string registryProcessorName()
{
    HKEY key = nullptr;
    if(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_READ, &key) !=
       ERROR_SUCCESS)
        return {};
    wchar_t name[512] = {};
    DWORD type = 0;
    DWORD bytes = sizeof(name) - sizeof(wchar_t);
    const LSTATUS status =
        RegQueryValueExW(key, L"ProcessorNameString", nullptr, &type, reinterpret_cast<BYTE*>(name), &bytes);
    RegCloseKey(key);
    if(status != ERROR_SUCCESS || type != REG_SZ)
        return {};
    const int units = static_cast<int>(wcsnlen(name, bytes / sizeof(wchar_t)));
    std::string text(static_cast<size_t>(units) * 3, '\0');
    text.resize(static_cast<size_t>(
        WideCharToMultiByte(CP_UTF8, 0, name, units, text.data(), static_cast<int>(text.size()), nullptr, nullptr)));
    return text;
}

} // namespace

TEST(PlatformWindows, CpuNameIsTheRegistrysProcessorName)
{
    const std::string expected = registryProcessorName();
    // Wine fills the value from the host's processor: an empty one means the registry was not read.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(g_platform.getCPUName(), expected);
}
