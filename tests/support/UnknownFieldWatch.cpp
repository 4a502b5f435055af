// Built into every test binary: the watch of unknown field names is on before any test.
#include "tests/support/UnknownFields.h"

namespace {

[[maybe_unused]] const bool watching = (unknownfields::Watch(), true);

}  // namespace
