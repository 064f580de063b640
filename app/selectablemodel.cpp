#include "selectablemodel.h"
