/* Streaming reader for PLY files (ASCII, binary little- and big-endian) with a plain C interface:
 * open, walk the header, register one callback per property (or one per element that takes whole
 * binary records), read the body, close. */
#ifndef VYR_PLY_PARSER_H
#define VYR_PLY_PARSER_H

#ifdef __cplusplus
extern "C"
{
#endif

    typedef struct t_ply_* p_ply;
    typedef struct t_ply_element_* p_ply_element;
    typedef struct t_ply_property_* p_ply_property;
    typedef struct t_ply_argument_* p_ply_argument;

    /* Property types. The aliases (PLY_CHAR for PLY_INT8, ...) are distinct values: a property reports
 * the name its header used. PLY_LIST is the type of a list property. */
    typedef enum e_ply_type
    {
        PLY_INT8,
        PLY_UINT8,
        PLY_INT16,
        PLY_UINT16,
        PLY_INT32,
        PLY_UINT32,
        PLY_FLOAT32,
        PLY_FLOAT64,
        PLY_CHAR,
        PLY_UCHAR,
        PLY_SHORT,
        PLY_USHORT,
        PLY_INT,
        PLY_UINT,
        PLY_FLOAT,
        PLY_DOUBLE,
        PLY_LIST
    } e_ply_type;

    /* The body's format, as the header's format line names it. */
    typedef enum e_ply_format
    {
        PLY_FORMAT_ASCII,
        PLY_FORMAT_BINARY_LITTLE_ENDIAN,
        PLY_FORMAT_BINARY_BIG_ENDIAN
    } e_ply_format;

    /* Receives every error of a handle. Without one, errors are written to standard error. */
    typedef void (*p_ply_error_cb)(p_ply ply, const char* message);

    /* Called once per value read; returning 0 stops ply_read, which then fails. */
    typedef int (*p_ply_read_cb)(p_ply_argument argument);

    /* Called with a run of whole instances of an element read as records (ply_set_records_cb): count
 * records of the element's record size, back to back as the body holds them (the values of the
 * properties in declaration order, in the file's byte order), the first of them instance first.
 * The bytes are valid during the call only. Returning 0 stops ply_read, which then fails. */
    typedef int (*p_ply_records_cb)(const char* records, long first, long count, void* pdata, long idata);

    /* Opens a file for reading. idata and pdata are kept for ply_get_ply_user_data. Null on failure. */
    p_ply ply_open(const char* name, p_ply_error_cb error_cb, long idata, void* pdata);

    /* Reads and checks the header. Instance counts are checked against the size of the file, so the
 * count of an element with properties never exceeds what the body can hold and may size memory.
 * 1 on success, 0 on failure. */
    int ply_read_header(p_ply ply);

    /* The body's format (after ply_read_header). 1 on success, 0 when no header was read. */
    int ply_get_format(p_ply ply, e_ply_format* format);

    /* Comments and obj_info lines in header order, without the keyword and the blanks around the text:
 * pass null for the first, the last result for the next. */
    const char* ply_get_next_comment(p_ply ply, const char* last);
    const char* ply_get_next_obj_info(p_ply ply, const char* last);

    /* Elements in header order and their properties in declaration order (null first, then the last). */
    p_ply_element ply_get_next_element(p_ply ply, p_ply_element last);
    int ply_get_element_info(p_ply_element element, const char** name, long* ninstances);
    p_ply_property ply_get_next_property(p_ply_element element, p_ply_property last);
    /* type is PLY_LIST for a list, whose count and value types are length_type and value_type;
 * for a scalar property both of those equal its type. Any output pointer may be null. */
    int ply_get_property_info(p_ply_property property, const char** name, e_ply_type* type, e_ply_type* length_type,
                              e_ply_type* value_type);

    /* Registers the callback of one property (call after ply_read_header, before ply_read).
 * Returns the element's instance count, 0 when the element or the property does not exist. */
    long ply_set_read_cb(p_ply ply, const char* element_name, const char* property_name, p_ply_read_cb read_cb,
                         void* pdata, long idata);

    /* Has the instances of an element whose properties are all scalars handed to records_cb in runs of
 * whole records, straight from the read buffer, instead of value by value to its properties' read
 * callbacks, which are then not called (call after ply_read_header, before ply_read). Only a binary
 * body is read so. Returns the size of one record in bytes, or 0 when the element is not read as
 * records: the body is ASCII, the element does not exist (the first of that name is meant), has no
 * property or a list, or its records are too large; its read callbacks then work as before. A null
 * records_cb gives the element back to its read callbacks. */
    long ply_set_records_cb(p_ply ply, const char* element_name, p_ply_records_cb records_cb, void* pdata, long idata);

    /* Reads the body once, calling the registered callbacks in file order. 1 on success, 0 on failure. */
    int ply_read(p_ply ply);

    /* Releases the handle (null is accepted). 1 on success. */
    int ply_close(p_ply ply);

    /* The user data given to ply_open. */
    int ply_get_ply_user_data(p_ply ply, void** pdata, long* idata);

    /* Inside a read callback. For a list the callback first sees the list length with value_index -1,
 * then each value with value_index 0 .. length-1; a scalar has length 1 and value_index 0.
 * The accessors run once per value, so they are inline; the argument's fields are laid open for them
 * only: read them through the accessors. */
    struct t_ply_argument_
    {
        p_ply_element element;
        long instance_index;
        p_ply_property property;
        long length;
        long value_index;
        double value;
        void* pdata;
        long idata;
    };

    static inline double ply_get_argument_value(p_ply_argument argument)
    {
        return argument ? argument->value : 0.0;
    }

    static inline int ply_get_argument_user_data(p_ply_argument argument, void** pdata, long* idata)
    {
        if (!argument)
            return 0;
        if (pdata)
            *pdata = argument->pdata;
        if (idata)
            *idata = argument->idata;
        return 1;
    }

    static inline int ply_get_argument_element(p_ply_argument argument, p_ply_element* element, long* instance_index)
    {
        if (!argument)
            return 0;
        if (element)
            *element = argument->element;
        if (instance_index)
            *instance_index = argument->instance_index;
        return 1;
    }

    static inline int ply_get_argument_property(p_ply_argument argument, p_ply_property* property, long* length,
                                                long* value_index)
    {
        if (!argument)
            return 0;
        if (property)
            *property = argument->property;
        if (length)
            *length = argument->length;
        if (value_index)
            *value_index = argument->value_index;
        return 1;
    }

#ifdef __cplusplus
}
#endif

#endif
