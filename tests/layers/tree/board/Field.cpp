#include "Field.h"
#include <vector>
#include "screens/C_Menu.h"
#include "board/Field.h"
