// Uses std::string without including <string>: only a source before it in the batch does.
std::string borrowedName()
{
    return "borrowed";
}
