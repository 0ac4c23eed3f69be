// needs a file that is not there

include "nowhere.js";
1
