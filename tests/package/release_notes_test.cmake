# The release as packaging/release.cmake reads it from a changelog: the latest entry's day and
# items for the manual page and the AppStream listing, and the configure step stopped while that
# entry is for another version than the project's, or is cut short. Each case is a changelog
# written to the work folder and read in a CMake of its own, as the configure step would.
#   cmake -DMIZL_SOURCE=<source dir> -DMIZL_WORK=<work dir> -P release_notes_test.cmake
cmake_minimum_required(VERSION 3.25)

set(trailer " -- MIZL-GROTH developers <mizlgroth@example.org>")
set(older "mizlgroth (0.9) unstable\; urgency=medium\n\n  * Older news.\n\n${trailer}  Mon, 04 Jan 2027 10:00:00 +0000\n")

# read_case(<name> <project version> <changelog text> <expected output>)
# The expected output is the day and the notes, one per line, or the start of the error.
function(read_case name version text expected)
  set(dir ${MIZL_WORK}/${name})
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/changelog "${text}")
  file(WRITE ${dir}/read.cmake "cmake_minimum_required(VERSION 3.25)
include(${MIZL_SOURCE}/packaging/release.cmake)
mizl_read_release(${dir}/changelog)
message(\"\${MIZL_RELEASE_DATE}\\n\${MIZL_RELEASE_NOTES}\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DPROJECT_VERSION=${version} -P ${dir}/read.cmake
    RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_QUIET)
  string(STRIP "${said}" said)
  string(REGEX REPLACE "[ \n]+" " " flat "${said}")
  if(expected MATCHES "^error: (.*)")
    set(want "${CMAKE_MATCH_1}")
    string(FIND "${flat}" "${want}" at)
    if(status EQUAL 0 OR at LESS 0)
      message(SEND_ERROR "${name}: wanted the configure step stopped with '${want}', got (${status}): ${said}")
    endif()
  elseif(NOT status EQUAL 0 OR NOT said STREQUAL expected)
    message(SEND_ERROR "${name}: wanted\n${expected}\ngot (${status}):\n${said}")
  endif()
endfunction()

read_case(two_items 1.0
  "mizlgroth (1.0) unstable\; urgency=medium\n\n  * The first; with an & and <b>,\n    over two lines.\n  * The second.\n\n${trailer}  Sun, 03 Jan 2027 05:30:00 +0000\n\n${older}"
  "2027-01-03\n          <li>The first; with an &amp; and &lt;b&gt;, over two lines.</li>\n          <li>The second.</li>")
read_case(one_digit_day 1.1
  "mizlgroth (1.1) unstable\; urgency=medium\n\n  * December.\n\n${trailer}  Thu, 9 Dec 2027 23:59:59 +0000\n"
  "2027-12-09\n          <li>December.</li>")
read_case(version_not_the_project_s 1.1
  "mizlgroth (1.0) unstable\; urgency=medium\n\n  * News.\n\n${trailer}  Sun, 03 Jan 2027 05:30:00 +0000\n"
  "error: The latest entry of ${MIZL_WORK}/version_not_the_project_s/changelog is for 1.0, the project is at 1.1: add an entry for 1.1")
read_case(no_trailer 1.0
  "mizlgroth (1.0) unstable\; urgency=medium\n\n  * News, never signed.\n"
  "error: the latest entry has no trailer line with its date")
read_case(no_entry 1.0
  "News without an entry.\n"
  "error: does not begin with an entry")
