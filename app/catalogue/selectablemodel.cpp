#include "catalogue/selectablemodel.h"
