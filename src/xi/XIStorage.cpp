#include "xi/XIInterfaces.h"
