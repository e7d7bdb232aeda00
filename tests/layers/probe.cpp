// One include, compiled against the include roots of one library (see CMakeLists.txt).
#include QEL_PROBE_HEADER
