#pragma once

namespace veltaro {

// Whether the network may send a request again once after its connection gave out with no
// answer. Kept apart from http_types.h so that the backend client's callers name it without
// reading the request type.
enum class RepeatPolicy {
    UnsentOnly, // only when none of it reached the server: a write is never applied twice
    Idempotent, // applying it twice leaves what once does (rows put by id, an upsert)
};

} // namespace veltaro
