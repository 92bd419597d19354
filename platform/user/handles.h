#pragma once
#include "platform/kernel/handle_table.h"
