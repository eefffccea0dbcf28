/* The floor: what starting and ending a C program costs. */
int main(void) { return 0; }
