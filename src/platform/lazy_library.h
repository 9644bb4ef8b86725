#pragma once

#include <QLibrary>
#include <QString>

namespace veltaro {

// A shared library that is opened when first needed instead of being linked, so that a
// start does not pay for loading and relocating code most runs never call. Its functions
// are found by name into pointers typed from the library's own header
// (`decltype(&QRcode_free)`), so a mismatch fails to compile. The library stays loaded:
// QLibrary does not unload on destruction.
class LazyLibrary {
public:
    // `name` as QLibrary takes it ("curl" opens libcurl.so.<version>); `version` is the
    // soname's major number, ignored on Windows.
    LazyLibrary(const QString& name, int version);

    bool isLoaded() const { return loaded_; }
    // True while the library is loaded and every function asked for so far was found.
    bool ok() const { return error_.isEmpty(); }
    // Why the library or a function is missing, for the log (not for the user).
    const QString& errorString() const { return error_; }

    // Sets `function` to the named symbol, or to null (and records why) when the library
    // is not loaded or lacks it. Chains, so a table is filled in one expression.
    template <typename F>
    LazyLibrary& resolve(const char* symbol, F& function)
    {
        function = reinterpret_cast<F>(loaded_ ? library_.resolve(symbol) : nullptr);
        if (!function && ok())
            error_ = QStringLiteral("%1: no %2").arg(library_.fileName(), QLatin1String(symbol));
        return *this;
    }

private:
    QLibrary library_;
    bool loaded_ = false;
    QString error_;
};

} // namespace veltaro
