include "lib.js";
twice(21)
