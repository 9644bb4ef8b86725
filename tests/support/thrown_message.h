#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace veltaro::test {

// What `action` threw, or "" when it threw nothing.
inline QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace veltaro::test
