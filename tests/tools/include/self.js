include "self.js";
3
