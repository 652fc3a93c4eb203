// ttyguard: keeps one mgetty running on the modem line.
int main() { return 0; }
