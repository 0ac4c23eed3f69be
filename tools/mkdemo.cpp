// mkdemo: a small host that exercises the library's strings and values.
#include <cstdio>

#include "platform/Zu_Platform.h"

int main()
{
    std::printf("Marrowkit demo\n");
    return 0;
}
