#pragma once

#include <QString>

#include <memory>

namespace veltaro {
struct Site;
struct SiteSaveArgs;
} // namespace veltaro

namespace veltaro::test {

// A saved site as most tests hold it: the id and name they compare, and the whole record for
// the screens and services that take one. It does not need the record's header, so a change
// of the site's fields rebuilds only the tests that read them (through record()).
class SiteRef {
public:
    SiteRef() = default;
    explicit SiteRef(const Site& site);

    QString id;
    QString name;

    // The record as saved; a default SiteRef has none.
    const Site& record() const;
    operator const Site&() const { return record(); }

private:
    std::shared_ptr<const Site> record_;
};

// Saved by the signed-in account through the site service.
SiteRef saveSite(const QString& name);
SiteRef saveSite(const SiteSaveArgs& args);
// Soft-deleted through the site service.
void deleteSite(const QString& id);

} // namespace veltaro::test
