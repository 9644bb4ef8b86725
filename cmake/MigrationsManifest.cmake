# Writes OUT: the names of the migrations in DIR in the order they apply, and one digest of
# their names and contents, so a start need not list, read and hash them to know them.
file(GLOB _files ${DIR}/*.sql)
list(SORT _files)
set(_names "")
set(_all "")
foreach(_file IN LISTS _files)
  get_filename_component(_name ${_file} NAME)
  file(SHA256 ${_file} _hash)
  string(APPEND _names "        QStringLiteral(\"${_name}\"),\n")
  string(APPEND _all "${_name}:${_hash};")
endforeach()
string(SHA256 _digest "${_all}")
file(WRITE ${OUT} "// Made at build time from the migrations folder.
#include \"platform/embedded/builtin_migrations.h\"

namespace veltaro::embedded {

const QStringList& builtInMigrationNames()
{
    static const QStringList names{
${_names}    };
    return names;
}

QByteArray builtInMigrationsDigest() { return QByteArrayLiteral(\"${_digest}\"); }

} // namespace veltaro::embedded
")
