# SPDX-License-Identifier: MIT
# Writes site.js into the page's folder: the version and the page's files,
# each with its SHA-256, the one list of them. The service worker keeps
# exactly these files and checks each against its hash; the revision, a
# hash of the list, changes with any file, so any new build is a new
# revision of the page for it.
#   cmake -DDIR=web-folder -DVERSION=1.0.0 -DFILES=a.html,b.js,... -P page_site.cmake
string(REPLACE "," ";" files "${FILES}")
set(list "")
foreach(name ${files})
  file(SHA256 "${DIR}/${name}" hash)
  string(APPEND list "    ['${name}', '${hash}'],\n")
endforeach()
string(APPEND list "    ['site.js', null],  // this file, which cannot hold its own hash\n")
string(SHA256 revision "${VERSION}\n${list}")
string(SUBSTRING "${revision}" 0 16 revision)
# Written only when it changes (file(CONFIGURE) leaves an equal file as it is).
file(CONFIGURE OUTPUT "${DIR}/site.js" @ONLY CONTENT
"// SPDX-License-Identifier: MIT
// Made by the build (cmake/page_site.cmake): this page's version and its
// files with their SHA-256. offline.js keeps exactly these; page.js shows
// the version.
const kVersion = '${VERSION}';
const kRevision = '${revision}';
const kPageFiles = [
${list}];
")
