include "syntax.js";
1
