#pragma once

#include "platform/embedded/rest_error.h"

namespace veltaro::embedded {

// The most one call may write, so that no request keeps the server busy for long. The
// program's largest saves stay far below: 200 cost lines, a 300-line risk assessment, 60
// attendees, an education log filing a site's waiting workers (one op each), a photo sheet's
// captions (one op each). Past a bound the call is refused whole, before anything is written.
// supabase/migrations/0310_write_bounds.sql holds the same numbers for the hosted project.
struct WriteBounds {
    static constexpr int kRowsPerWrite = 20'000;
    static constexpr int kOpsPerSave = 5'000;
    // Rows one request writes: an insert or upsert body, a child replace, a save's rows
    // together (each put and update one), the rows a PATCH matches.
    int rowsPerWrite = kRowsPerWrite;
    // Writes in one save_document.
    int opsPerSave = kOpsPerSave;
};

// PostgreSQL's program_limit_exceeded, as the hosted functions raise it.
inline RestError writeTooLargeError(const QString& details)
{
    return RestError(400, "54000", "too much written in one request", details, "Send the rows in smaller requests");
}

} // namespace veltaro::embedded
