include "y.js";
1
