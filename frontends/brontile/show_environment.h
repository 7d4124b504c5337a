// The environment the show sees: the host's, cut where DOS's environment
// block (32 KB) is full, as the program reads it. The card is placed from
// this same list, so that ULTRASND means one thing to both.
#pragma once
#include <string>
#include <vector>

std::vector<std::string> ShowEnvironment();
