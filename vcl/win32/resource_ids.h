// Resource ids shared by the program's resource script and the code that loads them.
#pragma once

#define QUENLA_ICON_ID 1
