#include "http/lsan.hpp"
