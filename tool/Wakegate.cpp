#include <iostream>

int main()
{
    std::cout << "usage: Wakegate [-debug] get|set|reset|spit ..." << std::endl;
    return 1;
}
