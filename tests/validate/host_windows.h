// The editor in a real child window of the host's, and the orders in which
// careless hosts treat their own window: destroyed before effEditClose,
// destroyed while idle goes on after parameter changes, or never there when
// effEditOpen names it. The host must live on and the editor open again.
// One implementation file per window system.
#pragma once

#include "checks.h"

void checkHostWindowOrders(const Context& context, CheckReport& report);
