#pragma once
// Uses std::vector without including <vector>; its source, in the folder above, opens with it.

std::vector<int> leaningValues();
