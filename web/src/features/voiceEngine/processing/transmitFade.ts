// The transmit gate's fades, the same on the worker path and the graph path. Opening follows an 8 ms
// time constant; a release falls in a straight line to exact zero within 20 ms, so push-to-talk goes
// silent when its release delay ends rather than a tail of an exponential later.
export const TRANSMIT_OPEN_TIME_S = 0.008;
export const TRANSMIT_CLOSE_S = 0.02;
