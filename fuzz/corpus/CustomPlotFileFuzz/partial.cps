CPExprX=n
CPExprY=S21*conj(S11)
CPLogY=2
CPX0=-1.5E-0003
CP_Title=x
