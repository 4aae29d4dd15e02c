// A test name from a table case's description: its words run together.
#pragma once

#include <string>

namespace kn::testing {

template <class Info>
std::string CaseName(const Info& info) {
    std::string name;
    bool upper = true;
    for (char ch : std::string(info.param.what)) {
        const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (!alnum) {
            upper = true;
            continue;
        }
        name += upper && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
        upper = false;
    }
    return name;
}

}  // namespace kn::testing
