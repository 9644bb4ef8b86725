#pragma once

#include <QString>

#include <exception>

class QFileDevice;

namespace veltaro {

// What a person reads when something outside the program fails (the network, the server, the
// file system): one short Korean sentence per cause, never an address, a path or the
// system's English. The detail goes to the error log (the debug console). A failed request's
// sentence is platform/http/network_failure.h's.

// The sentence for a failed open or write, from the system's error number.
QString fileFailureText(int errorNumber, bool writing);
// Throws std::runtime_error with fileFailureText; the path and the system's own text go to
// the log. `errorNumber` is errno taken right after the failed call.
[[noreturn]] void throwFileFailure(const QFileDevice& file, int errorNumber, bool writing);

// The text a toast shows for `error`: refusals by the server in Korean from their code or
// status, everything else from its message, without an "Exception: " prefix.
QString userErrorText(const std::exception_ptr& error);

// Whether the server refused the request for the account's rights (42501, 403): asking again
// as the same account cannot succeed. An expired session (401) is not such a refusal.
bool isRefusedForRights(const std::exception_ptr& error);

} // namespace veltaro
