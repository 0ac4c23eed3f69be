function libf(x) { return x * 2 }
