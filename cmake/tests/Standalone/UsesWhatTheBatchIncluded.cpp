// Uses std::string without including <string>: only the source before it in the batch does.
std::string borrowedName()
{
    return "borrowed";
}
