/*
 * Keeps query parameters in insertion order and writes them out as form-encoded text. Names may
 * repeat: append() keeps duplicates, get() answers the first, and set() reduces them to one.
 */
#include "platform/http/url_search_params.h"

namespace veltaro {

void UrlSearchParams::append(const QString& name, const QString& value) { entries_.append({name, value}); }

void UrlSearchParams::set(const QString& name, const QString& value)
{
    // Setting a to 9 in a=1, b=2, a=3 gives a=9, b=2: the first match keeps its place and later
    // ones are erased.
    bool replaced = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->first != name) {
            ++it;
        } else if (!replaced) {
            it->second = value;
            replaced = true;
            ++it;
        } else {
            it = entries_.erase(it);
        }
    }
    if (!replaced)
        append(name, value);
}

std::optional<QString> UrlSearchParams::get(const QString& name) const
{
    for (const auto& [key, value] : entries_) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

QByteArray UrlSearchParams::encodeComponent(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    // Room for the worst case, in which each UTF-8 byte becomes three characters.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
                           || byte == '*' || byte == '-' || byte == '.' || byte == '_';
        if (plain) {
            out.append(c);
        } else if (byte == ' ') {
            out.append('+');
        } else {
            // Each byte is escaped by itself, high half first: "é" is the bytes C3 A9 and becomes
            // %C3%A9.
            out.append('%');
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0x0F]);
        }
    }
    return out;
}

QByteArray UrlSearchParams::toEncoded() const
{
    QByteArray out;
    for (const auto& [name, value] : entries_) {
        // An entry writes at least its "=", so the text is empty only before the first one, even
        // if that has an empty name.
        if (!out.isEmpty())
            out.append('&');
        out.append(encodeComponent(name));
        out.append('=');
        out.append(encodeComponent(value));
    }
    return out;
}

} // namespace veltaro
