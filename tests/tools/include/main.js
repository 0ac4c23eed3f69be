include "lib.js";
libf(21)
