/*
 * One flags object per process, made on first call, returned by reference.
 */
#include "bridge/SystemVersion.h"

namespace ns {

SystemVersionFlags& systemVersionFlags()
{
    static SystemVersionFlags flags;
    return flags;
}

}
