#include "core/rosady.h"

TRosady RosadyPartie = StandardniRosady;
