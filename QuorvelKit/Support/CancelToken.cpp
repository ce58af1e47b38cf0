#include "Support/CancelToken.h"
