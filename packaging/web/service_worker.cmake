# Writes the page's service worker (cmake -P): the files it keeps and the version of its cache,
# the digest of their content, so that a new build's worker replaces the kept files.
#   -DSITE=folder -DFILES=name,name,... -DTEMPLATE=service-worker.js.in -DOUTPUT=file
string(REPLACE "," ";" files "${FILES}")
set(digests "")
set(QUENLA_PAGE_KEPT_FILES "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  if(QUENLA_PAGE_KEPT_FILES)
    string(APPEND QUENLA_PAGE_KEPT_FILES ", ")
  endif()
  string(APPEND QUENLA_PAGE_KEPT_FILES "'${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 QUENLA_PAGE_VERSION)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
