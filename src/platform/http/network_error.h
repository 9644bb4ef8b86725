#pragma once

#include "platform/http/network_failure.h"

#include <stdexcept>

namespace veltaro {

// The request never reached an answer: refused scheme, DNS, TLS, timeout, too large. Its
// text is the short Korean sentence of network_failure.h; the address and the network library's
// own words go to the log. Apart from http_types.h, so that only the code that throws or
// catches it reads the failure texts.
class NetworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit NetworkError(NetworkFailure failure)
        : std::runtime_error(networkFailureText(failure).toStdString()), failure_(failure)
    {
    }

    NetworkFailure failure() const { return failure_; }

private:
    NetworkFailure failure_ = NetworkFailure::other;
};

} // namespace veltaro
