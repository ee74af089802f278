#include "win/activex/control.h"

#include "win/module.h"
