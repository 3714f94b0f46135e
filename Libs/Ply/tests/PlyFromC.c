/* The interface compiled as C: sums every value of a file through a C callback. */
#include "PlyParser.h"

static int addValue(p_ply_argument argument)
{
    void* pdata = 0;
    long index = -1;
    ply_get_argument_user_data(argument, &pdata, 0);
    ply_get_argument_property(argument, 0, 0, &index);
    if (index >= 0)
        *(double*)pdata += ply_get_argument_value(argument);
    return 1;
}

int plySumFromC(const char* path, const char* element, const char* property, double* sum)
{
    p_ply ply = ply_open(path, 0, 0, 0);
    int ok;
    *sum = 0.0;
    if (!ply)
        return 0;
    ok = ply_read_header(ply) && ply_set_read_cb(ply, element, property, addValue, sum, 0) > 0 && ply_read(ply);
    ply_close(ply);
    return ok;
}
