// The calls of each shape: which SQL argument goes where in the host's parameter style, and what
// the result becomes in SQL.
#pragma once

#include "orx/sqlite/call.h"

namespace orx::sqlite {

void callShape(Call& call, Shape shape, void* function);

}  // namespace orx::sqlite
