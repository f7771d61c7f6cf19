// SPDX-License-Identifier: MIT
#include "run.hpp"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

// Windows hands the arguments over as UTF-16; the run takes UTF-8 names,
// which the host seam turns back into wide names for the file calls.
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> names;
    for (int i = 0; i < argc; ++i) {
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string name(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, name.data(), length, nullptr, nullptr);
        name.resize(std::char_traits<char>::length(name.c_str()));
        names.push_back(name);
    }
    std::vector<char*> arguments(names.size() + 1, nullptr);  // argv ends with a null
    std::transform(names.begin(), names.end(), arguments.begin(),
                   [](std::string& name) { return name.data(); });
    return runOrbsum(argc, arguments.data());
}
#else
int main(int argc, char** argv) { return runOrbsum(argc, argv); }
#endif
