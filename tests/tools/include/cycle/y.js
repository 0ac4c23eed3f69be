include "x.js";
2
