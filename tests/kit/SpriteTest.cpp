#include "KitSupport.h"
