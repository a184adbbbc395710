#include "facade/state.h"

namespace tovira {

FacadeState g_state;

}  // namespace tovira
