var a = 1;
throw "boom";
